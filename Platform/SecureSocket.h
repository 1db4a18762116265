// Secure sockets with the device's Winsock semantics (SO_SECURE, the SSL WSAIoctl codes,
// the certificate-validation hook, the deferred handshake), over SChannel.
//
// The desktop's Winsock knows none of this, so the network manager calls these wrappers
// instead of the plain calls; on a socket that was never made secure each one is the
// plain Winsock call. On a secure socket, byte counts (send, recv, FIONREAD) are in
// plaintext terms, and select reports a socket readable only when plaintext is waiting
// or the peer has closed: a partly received record is never taken for a closed peer.
// A non-blocking secure socket answers recv with WSAEWOULDBLOCK while no plaintext is
// there, and finishes every record it has begun to send.
#pragma once
#include <winsock2.h>
#include <windows.h>

// Level SOL_SOCKET option and its one value.
#define SO_SECURE 0x2001
#define SO_SEC_SSL 0x2004

// WSAIoctl codes.
#define SO_SSL_SET_FLAGS 0x90730002
#define SO_SSL_SET_PROTOCOLS 0x90730003
#define SO_SSL_SET_VALIDATE_CERT_HOOK 0x90730008
#define SO_SSL_PERFORM_HANDSHAKE 0x1073000D

// SO_SSL_SET_FLAGS: connect leaves the handshake to SO_SSL_PERFORM_HANDSHAKE.
#define SSL_FLAG_DEFER_HANDSHAKE 0x0008

// Protocol numbers of SO_SSL_SET_PROTOCOLS.
#define SSL_PROTOCOL_SSL3 3
#define SSL_PROTOCOL_TLS1 4

// The validation hook's certificate type and flags, and its answers.
#define SSL_CERT_X509 1
#define SSL_CERT_FLAG_ISSUER_UNKNOWN 0x0001
#define SSL_ERR_OKAY 0
#define SSL_ERR_BAD_DATA 1
#define SSL_ERR_CERT_UNKNOWN 5

// Called once per handshake with the server's chain (leaf first) as encoded X.509 blobs;
// flags say what the platform found (SSL_CERT_FLAG_ISSUER_UNKNOWN: no trusted root).
// Any answer but SSL_ERR_OKAY fails the handshake.
typedef int(CALLBACK* SslValidateCertFunc)(DWORD type, void* context, DWORD chainLength, BLOB* chain,
                                           DWORD flags);

struct SslValidateCertHook
{
    SslValidateCertFunc hook;
    void* context;
};

struct SslProtocol
{
    DWORD protocol;
    DWORD version;
    DWORD flags;
};

struct SslProtocols
{
    DWORD count;
    SslProtocol list[1];
};

// The plain Winsock calls, with the device's secure-socket behaviour on secure sockets.
int SslSetSockOpt(SOCKET s, int level, int option, const char* value, int length);
int SslWSAIoctl(SOCKET s, DWORD code, void* in, DWORD inLength, void* out, DWORD outLength, DWORD* returned,
                LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion);
int SslConnect(SOCKET s, const sockaddr* address, int length);
int SslSend(SOCKET s, const char* data, int length, int flags);
int SslRecv(SOCKET s, char* buffer, int length, int flags);
int SslIoctlSocket(SOCKET s, long command, u_long* value);
int SslSelect(int count, fd_set* readable, fd_set* writable, fd_set* failed, const timeval* timeout);
int SslCloseSocket(SOCKET s);
// True when a secure socket holds input that the socket itself will not announce again:
// decrypted bytes not yet read, or the peer's end or a failure already taken from it.
// Always false for a plain socket.
bool SslInputPending(SOCKET s);

// The protocol number most recently set on any socket (0 before any); for checks.
DWORD SslLastProtocol();
