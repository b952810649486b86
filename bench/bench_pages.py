"""The web app pages the start-up benchmark serves, each as its routes
(path under the server -> content type and body). Every program, the shell
and the bare window alike, loads the same page from the same loopback server.

- "app" (the default): a small web app, a bouncing ball and one line of text,
  with a style sheet and a font list of its own, so it shares nothing with the
  start page that the shell shows first.
- "heavy": what a real web app brings: some five hundred DOM nodes, a web font
  file and a script bundle of a few hundred KB, all made here, the same bytes
  on every run.
- "start": the start page's own markup and style sheet (its ball, its fonts),
  as the benchmark served before; it lets old and new figures be compared, but
  the shell's second document then reuses what its start page has just paid
  for, which flatters it.

The bench script (the page's report of its `load` and the page-call steps) is
handed in and goes at the end of each page's body.
"""

import hashlib
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PAGES = ("app", "heavy", "start")

# A font Debian ships (fonts-dejavu-core), served as the heavy page's web font.
WEB_FONT_CANDIDATES = ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")

APP_CSS = """
:root { color-scheme: light; }
body {
  margin: 0;
  min-height: 100vh;
  display: flex;
  flex-direction: column;
  align-items: center;
  justify-content: center;
  background: #f4f1ea;
  color: #222233;
  font: 17px/1.45 "DejaVu Serif", "Liberation Serif", Georgia, serif;
}
.track { height: 140px; display: flex; align-items: flex-end; }
.dot {
  width: 48px;
  height: 48px;
  border-radius: 50%;
  background: radial-gradient(circle at 30% 30%, #ff8a65, #c62828);
  animation: hop 0.8s ease-in-out infinite alternate;
}
@keyframes hop { to { transform: translateY(-80px); } }
"""

APP_BODY = """<div class="track" aria-hidden="true"><div class="dot"></div></div>
<p id="line">Welkom terug, je overzicht wordt geladen.</p>
"""


def page_html(title, css_name, body, bench_script, head_extra=""):
    return f"""<!DOCTYPE html>
<html lang="nl">
<head>
<meta charset="utf-8">
<title>{title}</title>
<link rel="stylesheet" href="{css_name}">
{head_extra}</head>
<body>
{body}{bench_script}
</body>
</html>
"""


def app_routes(bench_script):
    return {
        "": ("text/html; charset=utf-8", page_html("Overzicht", "app.css", APP_BODY, bench_script)),
        "app.css": ("text/css", APP_CSS),
    }


HEAVY_CSS = """
@font-face {
  font-family: "Bench Serif";
  src: url("font.ttf") format("truetype");
  font-display: block;
}
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.4 "Bench Serif", serif; color: #1d2433; background: #fafbfc; }
header { display: flex; gap: 12px; padding: 8px 16px; background: #243b6b; color: #fff; }
header a { color: #dfe7ff; text-decoration: none; }
.layout { display: grid; grid-template-columns: 220px 1fr; gap: 16px; padding: 16px; }
nav ul { list-style: none; margin: 0; padding: 0; }
nav li { padding: 4px 8px; border-radius: 4px; }
nav li:nth-child(odd) { background: #eef1f6; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #dde2ea; padding: 4px 6px; text-align: left; }
tr:hover td { background: #f0f4ff; }
.cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(160px, 1fr)); gap: 8px; margin-top: 16px; }
.card { border: 1px solid #dde2ea; border-radius: 6px; padding: 8px; background: #fff; box-shadow: 0 1px 2px #0001; }
.card b { display: block; }
.spinner { width: 24px; height: 24px; border: 3px solid #c9d3e6; border-top-color: #243b6b; border-radius: 50%;
           animation: turn 1s linear infinite; }
@keyframes turn { to { transform: rotate(360deg); } }
"""


def heavy_body():
    links = "".join(f'<a href="#section-{i}">Onderdeel {i}</a>' for i in range(12))
    menu = "".join(f"<li>Map {i}</li>" for i in range(40))
    rows = "".join(f"<tr><td>{i}</td><td>Klant {i * 7 % 97}</td><td>{(i * 37) % 1000},{i % 100:02d}</td>"
                   f"<td>{'open' if i % 3 else 'betaald'}</td><td>2027-01-{1 + i % 28:02d}</td></tr>"
                   for i in range(60))
    cards = "".join(f'<div class="card"><b>Taak {i}</b><span>Toegewezen aan team {i % 9}</span></div>'
                    for i in range(48))
    return f"""<header><div class="spinner" aria-hidden="true"></div>{links}</header>
<div class="layout">
<nav><ul>{menu}</ul></nav>
<main>
<h1>Facturen</h1>
<table><thead><tr><th>Nr</th><th>Klant</th><th>Bedrag</th><th>Status</th><th>Datum</th></tr></thead>
<tbody>{rows}</tbody></table>
<div class="cards">{cards}</div>
</main>
</div>
<script src="bundle.js"></script>
"""


def script_bundle(target_bytes=320 * 1024):
    """A script bundle as a build tool makes one: many small modules in one
    file, each a function registered by name, a few of them run at start.
    The same bytes on every run (its names come from a fixed hash chain)."""
    parts = ['"use strict";\nconst modules = Object.create(null);\n'
             "function define(name, factory) { modules[name] = factory; }\n"
             "function require(name) { const m = modules[name]; return m.exports || (m.exports = m()); }\n"]
    size = len(parts[0])
    seed = b"bench bundle"
    i = 0
    while size < target_bytes:
        seed = hashlib.sha256(seed).digest()
        tag = seed.hex()[:12]
        module = (f'define("m{i}", () => {{\n'
                  f'  const table = [{", ".join(str(b) for b in seed[:16])}];\n'
                  f'  function format_{tag}(value) {{ return "{tag}:" + String(value).padStart(6, "0"); }}\n'
                  f'  function reduce_{tag}(list) {{ return list.reduce((a, b) => (a * 31 + b) | 0, {i}); }}\n'
                  f'  return {{ name: "{tag}", run() {{ return format_{tag}(reduce_{tag}(table)); }} }};\n'
                  f'}});\n')
        parts.append(module)
        size += len(module)
        i += 1
    parts.append(f"const started = [];\nfor (let i = 0; i < {i}; i += 25) started.push(require(\"m\" + i).run());\n"
                 "window.__bundle = { modules: " + str(i) + ", started: started.length };\n")
    return "".join(parts)


def web_font():
    for path in WEB_FONT_CANDIDATES:
        if os.path.isfile(path):
            with open(path, "rb") as font:
                return font.read()
    raise SystemExit("the heavy page needs a font file of fonts-dejavu-core: " + ", ".join(WEB_FONT_CANDIDATES))


def heavy_routes(bench_script):
    return {
        "": ("text/html; charset=utf-8", page_html("Facturen", "heavy.css", heavy_body(), bench_script)),
        "heavy.css": ("text/css", HEAVY_CSS),
        "font.ttf": ("font/ttf", web_font()),
        "bundle.js": ("text/javascript", script_bundle()),
    }


def start_copy_routes(bench_script):
    """The start page's markup and style sheet with the bench script in place
    of its own."""
    with open(os.path.join(ROOT, "offline", "index.html"), encoding="utf-8") as source:
        html = source.read()
    with open(os.path.join(ROOT, "offline", "start.css"), encoding="utf-8") as source:
        css = source.read()
    return {
        "": ("text/html; charset=utf-8", html.replace('<script src="start.js"></script>', bench_script)),
        "start.css": ("text/css", css),
    }


def routes(page, bench_script):
    return {"app": app_routes, "heavy": heavy_routes, "start": start_copy_routes, "busy": busy_routes}[page](bench_script)


def dom_nodes(html):
    """A rough count of the elements in a page, for the benchmark's notes."""
    return html.count("<") - html.count("</") - html.count("<!")


# The all-day page: the small app page kept busy as a web app is all day.
# Every second it changes its route with history.pushState, replaces a few
# hundred DOM nodes and, while its window is not in front, posts a
# notification (through the page API in the shell; the bare window has none,
# so there it only counts); two minutes after each load it reloads itself.
# Every 30 s it reports what it has done.
BUSY_SCRIPT = """<script>
"use strict";
// A second classic script: its names must not clash with the bench script's.
const shell = window.__ZELVANI__ && window.__ZELVANI__.core;
const counts = JSON.parse(sessionStorage.getItem("busy") || '{"ticks":0,"notified":0,"failed":0,"reloads":0}');
if (shell) shell.invoke("enable_notifications", {}).catch(() => {});
const list = document.getElementById("churn");
function churn(tick) {
  const items = document.createDocumentFragment();
  for (let i = 0; i < 300; ++i) {
    const item = document.createElement("li");
    item.textContent = "Regel " + i + " van ronde " + tick;
    items.appendChild(item);
  }
  list.replaceChildren(items);
}
function save() { sessionStorage.setItem("busy", JSON.stringify(counts)); }
setInterval(() => {
  const tick = ++counts.ticks;
  history.pushState({ tick }, "", "/app/?route=" + (tick % 60));
  churn(tick);
  if (!document.hasFocus()) {
    if (shell)
      shell.invoke("notify", { title: "Nieuw bericht", body: "Bericht " + tick })
        .then(() => ++counts.notified, () => ++counts.failed);
    else
      ++counts.notified;
  }
  if (tick % 30 === 0) {
    save();
    fetch("/report", { method: "POST", body: JSON.stringify(Object.assign({ kind: "busy" }, counts)) });
  }
}, 1000);
setTimeout(() => { ++counts.reloads; save(); location.reload(); }, 120000);
</script>"""


def busy_routes(bench_script):
    body = APP_BODY + '<ul id="churn" aria-hidden="true"></ul>\n'
    return {
        "": ("text/html; charset=utf-8", page_html("Overzicht", "app.css", body, bench_script + BUSY_SCRIPT)),
        "app.css": ("text/css", APP_CSS + "#churn { font-size: 10px; columns: 6; }\n"),
    }
