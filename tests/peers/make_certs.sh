#!/bin/bash
# make_certs.sh DIR: a throw-away CA (ca.pem) and server keys signed by it:
# localhost.pem/.key for "localhost", elsewhere.pem/.key for another name,
# and selfsigned.pem/.key for "localhost" that no CA vouches for.
set -euo pipefail
d=$1
mkdir -p "$d"
cd "$d"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes)
openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=Loopback test CA" 2>/dev/null
for name in localhost elsewhere.example; do
  file=${name%%.*}
  openssl req -new "${ec[@]}" -keyout "$file.key" -out "$file.csr" -subj "/CN=$name" 2>/dev/null
  printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\n' "$name" > "$file.ext"
  openssl x509 -req -in "$file.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile "$file.ext" -out "$file.pem" 2>/dev/null
done
openssl req -x509 "${ec[@]}" -keyout selfsigned.key -out selfsigned.pem -days 2 -subj /CN=localhost \
  -addext "subjectAltName=DNS:localhost" 2>/dev/null
