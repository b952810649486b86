// An OpenID Connect provider for the end-to-end tests, on a loopback https
// origin of its own. Argument: a JSON object { key, cert, redirectUris }
// (files of the server's TLS key and certificate, and the web app's
// callback addresses). Prints its issuer once it listens. Every user is
// signed in as "speler-7" without a form; GET /asked tells how many times
// the provider had to ask, that is how many sign-ins found no session.
import fs from "node:fs";
import https from "node:https";
import Provider from "oidc-provider";

const options = JSON.parse(process.argv[2]);
// Standard output carries the issuer line alone, and its reader closes it
// then: the library's notices go to standard error.
const say = (...args) => process.stderr.write(args.join(" ") + "\n");
const announce = console.log.bind(console);
console.log = console.info = console.warn = say;
const account = "speler-7";
let asked = 0;

const server = https.createServer({ key: fs.readFileSync(options.key), cert: fs.readFileSync(options.cert) });
server.listen(0, "127.0.0.1", () => {
  const issuer = `https://127.0.0.1:${server.address().port}`;
  const provider = new Provider(issuer, {
    clients: [{
      client_id: "zelvani-app",
      token_endpoint_auth_method: "none",
      redirect_uris: options.redirectUris,
      response_types: ["code"],
      grant_types: ["authorization_code"],
    }],
    pkce: { required: () => true },
    cookies: { keys: ["zelvani-e2e-only"] },
    features: { devInteractions: { enabled: false } },
    interactions: { url: (ctx, interaction) => `/interaction/${interaction.uid}` },
    async findAccount(ctx, id) {
      return { accountId: id, async claims() { return { sub: id }; } };
    },
  });
  const handle = provider.callback();
  server.on("request", async (req, res) => {
    // A page of the provider's own, as a sign-in form would be.
    if (req.url === "/inloggen") {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end("<!doctype html><title>Inloggen</title><input type=password>");
      return;
    }
    if (req.url === "/asked") {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ asked }));
      return;
    }
    if (req.url.startsWith("/interaction/")) {
      try {
        const details = await provider.interactionDetails(req, res);
        asked += 1;
        const grant = details.grantId
          ? await provider.Grant.find(details.grantId)
          : new provider.Grant({ accountId: account, clientId: details.params.client_id });
        grant.addOIDCScope("openid");
        const grantId = await grant.save();
        await provider.interactionFinished(req, res,
          { login: { accountId: account, remember: true }, consent: { grantId } },
          { mergeWithLastSubmission: false });
      } catch (error) {
        res.writeHead(500, { "Content-Type": "text/plain" });
        res.end(String(error));
      }
      return;
    }
    handle(req, res);
  });
  announce(issuer);
});
