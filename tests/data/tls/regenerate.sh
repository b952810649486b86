#!/usr/bin/env bash
# Regenerates the throw-away certificates the connect tests trust through
# their own parameter (never through the system or the environment):
#   ca.pem                       a test root authority (its key is discarded)
#   server.pem, server.key       for 127.0.0.1 and localhost, signed by it
#   wrong_host.pem, wrong_host.key  signed by it, but for another name only
#   hashed/                      ca.pem under its subject hash, as SSL_CERT_DIR wants it
# They expire in 100 years, so the tests do not start failing on a date.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

days=36500
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" \
    -subj "/CN=Zelvani test root" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/ca.key" -out ca.pem

issue() { # name san
    openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$1" \
        -keyout "$1.key" -out "$work/$1.csr"
    printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
        "extendedKeyUsage=serverAuth" "subjectAltName=$2" > "$work/$1.ext"
    openssl x509 -req -in "$work/$1.csr" -CA ca.pem -CAkey "$work/ca.key" -CAcreateserial \
        -CAserial "$work/ca.srl" -days "$days" -sha256 -extfile "$work/$1.ext" -out "$1.pem"
}
issue server "IP:127.0.0.1,DNS:localhost"
issue wrong_host "DNS:wrong.example"

rm -rf hashed
mkdir hashed
cp ca.pem "hashed/$(openssl x509 -in ca.pem -noout -hash).0"
