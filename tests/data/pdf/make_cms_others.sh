#!/bin/sh
# Makes two detached CMS SignedData blobs (DER as hex digits) signed by "Mario Rossi" (issued by
# "Tessaro Test CA") whose certificate set begins with an OCSP responder's certificate issued by
# an authority that is not in the blob, so that the responder, too, issued none of the others:
#   ocsp_first.cms.hex  names the signer by issuer and serial number,
#   keyid.cms.hex       names the signer by subject key identifier.
# Keys and certificates are throw-away and not kept.
set -e
out=$(pwd)
tmp=$(mktemp -d)
cd "$tmp"
openssl req -x509 -newkey rsa:1024 -nodes -keyout ca.key -out ca.pem -days 3650 \
  -subj "/O=Tessaro/CN=Tessaro Test CA" 2>/dev/null
openssl req -x509 -newkey rsa:1024 -nodes -keyout other.key -out other.pem -days 3650 \
  -subj "/O=Elsewhere/CN=Elsewhere Root" 2>/dev/null
printf 'subjectKeyIdentifier=hash\n' > ext
openssl req -newkey rsa:1024 -nodes -keyout signer.key -out signer.csr \
  -subj "/C=IT/O=Tessaro/CN=Mario Rossi" 2>/dev/null
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem \
  -days 3650 -extfile ext 2>/dev/null
openssl req -newkey rsa:1024 -nodes -keyout ocsp.key -out ocsp.csr \
  -subj "/O=Elsewhere/CN=Elsewhere OCSP Responder" 2>/dev/null
openssl x509 -req -in ocsp.csr -CA other.pem -CAkey other.key -CAcreateserial -out ocsp.pem \
  -days 3650 2>/dev/null
cat ocsp.pem ca.pem signer.pem > bundle.pem
printf 'signed bytes' > data
openssl cms -sign -binary -nocerts -in data -signer signer.pem -inkey signer.key \
  -certfile bundle.pem -outform DER -out ias.der
openssl cms -sign -binary -nocerts -keyid -in data -signer signer.pem -inkey signer.key \
  -certfile bundle.pem -outform DER -out keyid.der
cd "$out"
od -An -v -tx1 "$tmp/ias.der" | tr -d ' \n' | tr a-f A-F > ocsp_first.cms.hex
od -An -v -tx1 "$tmp/keyid.der" | tr -d ' \n' | tr a-f A-F > keyid.cms.hex
rm -rf "$tmp"
