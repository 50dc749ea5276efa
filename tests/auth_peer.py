#!/usr/bin/env python3
"""A test peer that speaks only the server's side of a MySQL login, on 127.0.0.1.

It serves one connection (or --connections in turn), asks for the login method given by
--mode, checks what arrives, then answers every command with an error packet. When the client
hangs up it writes a JSON report to --report and exits:

  {"login": "ok" | "refused" | ...,   what became of the login
   "password": "..." | null,          the password the RSA-encrypted answer decrypts to
   "clear": true | false,             whether the password arrived anywhere in clear (inside
                                      TLS: in clear within the encrypted connection)
   "commands": N,                     how many commands arrived after the login
   "quit": true | false,              whether one of them was the quit command
   "tls": "none" | "refused" | "ok",  with --tls-cert: whether the client asked for TLS and
                                      completed the handshake ("refused": it gave up in it)
   "login_sent": true | false,        whether the client's login packet arrived
   "rsa": true | false | null,        whether the password came RSA-encrypted
   "key_requested": true | false}     whether the client asked for the peer's RSA key

With --tls-cert and --tls-key the greeting offers TLS, and a client that asks for it gets a
TLS connection presenting that certificate (and its chain, when the file holds one). With
--rsa-key the SHA-2 methods use that key; a password encrypted with another key is refused.

Modes:
  caching_sha2_full   caching_sha2_password, full authentication with an RSA key request
  sha256              sha256_password with an RSA key request
  switch_clear        native greeting, then a switch to mysql_clear_password
  switch_old          native greeting, then the old-style switch (a lone 0xFE)
  switch_dialog       native greeting, then a switch to dialog asking for the password
  greet_clear         a greeting that names mysql_clear_password from the start
  greet_NAME          a greeting that names the method NAME (dialog, client_ed25519, ...)
  hangup_at_greeting  hangs up at once, before any greeting
  tls_in_clear        with --tls-cert: answers the client's request for TLS in clear
  error_no_state      an error in place of the greeting, without SQLSTATE (as servers send it)
  error_with_state    an error in place of the greeting, with the SQLSTATE HY000
  hangup_at_login     a native greeting, then hangs up once the client has answered it
  error_in_pieces     an error in place of the greeting, with the SQLSTATE 08004, sent as its
                      first 5 bytes and the rest half a second later
  oversized_header    a first packet whose header announces 0xFFFFFF bytes, then garbage; the
                      peer keeps the connection open until the client leaves
  reset_at_accept     resets the connection as soon as it is accepted
"""

import argparse
import json
import os
import socket
import ssl
import struct
import sys
import time

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

CLIENT_LONG_PASSWORD = 0x1
CLIENT_CONNECT_WITH_DB = 0x8
CLIENT_PROTOCOL_41 = 0x200
CLIENT_SSL = 0x800
CLIENT_TRANSACTIONS = 0x2000
CLIENT_SECURE_CONNECTION = 0x8000
CLIENT_MULTI_RESULTS = 0x20000
CLIENT_PLUGIN_AUTH = 0x80000
CLIENT_CONNECT_ATTRS = 0x100000
CLIENT_PLUGIN_AUTH_LENENC = 0x200000
CAPABILITIES = (CLIENT_LONG_PASSWORD | CLIENT_CONNECT_WITH_DB | CLIENT_PROTOCOL_41
                | CLIENT_TRANSACTIONS | CLIENT_SECURE_CONNECTION | CLIENT_MULTI_RESULTS
                | CLIENT_PLUGIN_AUTH | CLIENT_CONNECT_ATTRS | CLIENT_PLUGIN_AUTH_LENENC)


class Hangup(Exception):
    pass


class Peer:
    def __init__(self, sock):
        self.sock = sock
        self.sequence = 0
        self.received = b""

    def read(self):
        header = self._exactly(4)
        length = header[0] | header[1] << 8 | header[2] << 16
        self.sequence = (header[3] + 1) % 256
        return self._exactly(length)

    def write(self, payload):
        self.sock.sendall(struct.pack("<I", len(payload))[:3] + bytes([self.sequence]) + payload)
        self.sequence = (self.sequence + 1) % 256

    def _exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise Hangup()
            data += chunk
        self.received += data
        return data


def greeting(scramble, method, tls):
    capabilities = CAPABILITIES | (CLIENT_SSL if tls else 0)
    return (b"\x0a" + b"8.0.40-test-peer\x00" + struct.pack("<I", 7) + scramble[:8] + b"\x00"
            + struct.pack("<H", capabilities & 0xFFFF) + bytes([45]) + struct.pack("<H", 2)
            + struct.pack("<H", capabilities >> 16) + bytes([21]) + b"\x00" * 10
            + scramble[8:] + b"\x00" + method.encode() + b"\x00")


def error_packet(code, state, message):
    return b"\xff" + struct.pack("<H", code) + b"#" + state.encode() + message.encode()


OK = b"\x00\x00\x00\x02\x00\x00\x00"


def rsa_login(peer, scramble, key, request, report):
    """Answers an RSA key request with the public key and decrypts the password that follows;
    a client that has the key already sends the encrypted password at once. None where it
    cannot be decrypted with the peer's key."""
    if request in (b"\x01", b"\x02"):
        report["key_requested"] = True
        pem = key.public_key().public_bytes(serialization.Encoding.PEM,
                                            serialization.PublicFormat.SubjectPublicKeyInfo)
        peer.write(b"\x01" + pem)
        encrypted = peer.read()
    elif len(request) == key.key_size // 8:
        encrypted = request
    else:
        return None
    try:
        plain = key.decrypt(encrypted, padding.OAEP(mgf=padding.MGF1(hashes.SHA1()),
                                                    algorithm=hashes.SHA1(), label=None))
    except ValueError:
        return None
    xored = bytes(b ^ scramble[i % len(scramble)] for i, b in enumerate(plain))
    return xored.rstrip(b"\x00").decode("utf-8", "replace")


def password_answer(peer, scramble, key, answer, over_tls, report):
    """The password and whether it came RSA-encrypted: over TLS a client sends it as it is."""
    if over_tls and answer not in (b"\x01", b"\x02"):
        return answer.rstrip(b"\x00").decode("utf-8", "replace"), False
    return rsa_login(peer, scramble, key, answer, report), True


def serve(mode, sock, tls, rsa_key=None):
    peer = Peer(sock)
    scramble = os.urandom(20).replace(b"\x00", b"\x01")
    report = {"login": "hung up", "password": None, "commands": 0, "quit": False, "tls": "none",
              "login_sent": False, "rsa": None, "key_requested": False}
    # Made before the greeting only where it is needed: a server answers at once.
    key = rsa_key or (rsa.generate_private_key(public_exponent=65537, key_size=2048)
                      if mode in ("caching_sha2_full", "sha256") else None)
    method = {"caching_sha2_full": "caching_sha2_password", "sha256": "sha256_password",
              "greet_clear": "mysql_clear_password"}.get(mode, "mysql_native_password")
    if mode.startswith("greet_") and mode != "greet_clear":
        method = mode[len("greet_"):]
    try:
        if mode == "hangup_at_greeting":
            return report, peer.received
        if mode == "error_no_state":
            peer.write(b"\xff" + struct.pack("<H", 1130)
                       + b"Host '127.0.0.1' is not allowed to connect to this MariaDB server")
            return report, peer.received
        if mode == "error_with_state":
            peer.write(error_packet(1040, "HY000", "Too many connections"))
            return report, peer.received
        if mode == "error_in_pieces":
            payload = error_packet(1040, "08004", "Too many connections")
            packet = struct.pack("<I", len(payload))[:3] + b"\x00" + payload
            sock.sendall(packet[:5])
            time.sleep(0.5)
            sock.sendall(packet[5:])
            return report, peer.received
        if mode == "oversized_header":
            sock.sendall(b"\xff\xff\xff\x00" + os.urandom(4096))
            while sock.recv(4096):
                pass
            return report, peer.received
        if mode == "reset_at_accept":
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return report, peer.received
        peer.write(greeting(scramble, method, tls))
        report["login"] = "refused"
        response = peer.read()
        # A 32-byte answer asking for TLS comes before the login, which then comes encrypted.
        if tls and len(response) == 32 and struct.unpack("<I", response[:4])[0] & CLIENT_SSL:
            report["tls"] = "refused"
            if mode == "tls_in_clear":
                # Answers the request for TLS as if there were none: an OK packet in clear.
                peer.write(OK)
                while peer.read():
                    pass
                return report, peer.received
            try:
                peer.sock = tls.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError):
                return report, peer.received
            report["tls"] = "ok"
            response = peer.read()
        report["login_sent"] = True
        if mode == "caching_sha2_full":
            peer.write(b"\x01\x04")  # perform full authentication
            report["password"], report["rsa"] = password_answer(peer, scramble, key, peer.read(),
                                                                report["tls"] == "ok", report)
            if report["password"] is None:
                peer.write(error_packet(1045, "28000", "test peer could not decrypt the password"))
                return report, peer.received
        elif mode == "sha256":
            # The client's first answer, inside its response, is the key request itself.
            user_end = response.index(b"\x00", 32)
            length = response[user_end + 1]
            request = response[user_end + 2:user_end + 2 + length]
            report["password"], report["rsa"] = password_answer(peer, scramble, key, request,
                                                                report["tls"] == "ok", report)
        elif mode == "switch_clear":
            peer.write(b"\xfe" + b"mysql_clear_password\x00")
            peer.read()
        elif mode == "switch_old":
            peer.write(b"\xfe")
            peer.read()
        elif mode == "switch_dialog":
            peer.write(b"\xfe" + b"dialog\x00" + b"\x04Password: ")
            peer.read()
        elif mode.startswith("greet_"):
            peer.read()
        elif mode == "hangup_at_login":
            return report, peer.received
        report["login"] = "ok"
        peer.write(OK)
        while True:
            if peer.read() == b"\x01":
                report["quit"] = True
            report["commands"] += 1
            peer.write(error_packet(1105, "HY000", "test peer answers no commands"))
    except (Hangup, ConnectionResetError, BrokenPipeError):
        pass
    return report, peer.received


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--report", required=True)
    parser.add_argument("--connections", type=int, default=1,
                        help="serve this many connections in turn (a program that opens one "
                             "per statement); the report is of the first, 'clear' of all")
    parser.add_argument("--tls-cert", help="offer TLS with this certificate (PEM)")
    parser.add_argument("--tls-key", help="the certificate's key (PEM)")
    parser.add_argument("--rsa-key", help="the RSA key of the SHA-2 login methods (PEM), "
                                          "else one made for the connection")
    args = parser.parse_args()
    rsa_key = None
    if args.rsa_key:
        with open(args.rsa_key, "rb") as pem:
            rsa_key = serialization.load_pem_private_key(pem.read(), password=None)
    tls = None
    if args.tls_cert:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(args.tls_cert, args.tls_key)

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(args.connections)
    listener.settimeout(60)
    print(listener.getsockname()[1], flush=True)
    first = None
    received = b""
    for _ in range(args.connections):
        try:
            sock, _ = listener.accept()
        except socket.timeout:
            if first is None:
                sys.exit("no client came")
            break
        sock.settimeout(60)
        report, got = serve(args.mode, sock, tls, rsa_key)
        sock.close()
        first = first or report
        received += got
    first["clear"] = args.password.encode() in received
    with open(args.report, "w") as out:
        json.dump(first, out)

if __name__ == "__main__":
    main()
