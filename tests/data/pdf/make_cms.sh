#!/bin/sh
# Makes rossi.cms.hex: a detached CMS SignedData as a PDF signature's /Contents holds it, signed
# by "Mario Rossi" whose certificate was issued by "Tessaro Test CA"; both certificates are in
# the blob, the CA's first. Keys and certificates are throw-away and not kept.
set -e
tmp=$(mktemp -d)
cd "$tmp"
openssl req -x509 -newkey rsa:1024 -nodes -keyout ca.key -out ca.pem -days 3650 \
  -subj "/O=Tessaro/CN=Tessaro Test CA" 2>/dev/null
openssl req -newkey rsa:1024 -nodes -keyout signer.key -out signer.csr \
  -subj "/C=IT/O=Tessaro/CN=Mario Rossi" 2>/dev/null
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem \
  -days 3650 2>/dev/null
printf 'signed bytes' > data
openssl cms -sign -binary -in data -signer signer.pem -inkey signer.key -certfile ca.pem \
  -outform DER -out sig.der
cd - >/dev/null
od -An -v -tx1 "$tmp/sig.der" | tr -d ' \n' | tr a-f A-F > rossi.cms.hex
rm -rf "$tmp"
