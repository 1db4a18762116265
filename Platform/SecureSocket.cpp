// Device secure sockets over SChannel: per-socket TLS state beside the plain socket.
#define SECURITY_WIN32
#include "SecureSocket.h"
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>
#include <map>
#include <string>
#include <vector>

#ifndef SECPKG_ATTR_REMOTE_CERT_CONTEXT
#define SECPKG_ATTR_REMOTE_CERT_CONTEXT 0x53
#endif

namespace
{
struct SecureState
{
    SecureState()
        : deferred(false), protocol(0), hook(nullptr), hookContext(nullptr), hasCredentials(false),
          hasContext(false), established(false), peerClosed(false), error(0)
    {
        InitializeCriticalSection(&lock);
        InitializeCriticalSection(&sendLock);
        ZeroMemory(&sizes, sizeof(sizes));
    }
    ~SecureState()
    {
        if (hasContext)
            DeleteSecurityContext(&context);
        if (hasCredentials)
            FreeCredentialsHandle(&credentials);
        DeleteCriticalSection(&sendLock);
        DeleteCriticalSection(&lock);
    }

    bool deferred;
    DWORD protocol;
    SslValidateCertFunc hook;
    void* hookContext;
    CredHandle credentials;
    CtxtHandle context;
    bool hasCredentials;
    bool hasContext;
    bool established;
    SecPkgContext_StreamSizes sizes;
    // Guards raw, plain, peerClosed, error and the context once established.
    CRITICAL_SECTION lock;
    // Keeps records of concurrent senders whole; taken before lock.
    CRITICAL_SECTION sendLock;
    std::string raw;   // received ciphertext not yet decrypted
    std::string plain; // decrypted, not yet read
    bool peerClosed;
    int error;         // a failed raw receive or decryption, reported once plain is drained
};

CRITICAL_SECTION* TableLock()
{
    static CRITICAL_SECTION* lock = [] {
        CRITICAL_SECTION* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    return lock;
}

// Guarded by TableLock(). A state lives until its socket is closed through SslCloseSocket.
std::map<SOCKET, SecureState*>& Table()
{
    static std::map<SOCKET, SecureState*>* table = new std::map<SOCKET, SecureState*>;
    return *table;
}

volatile LONG g_lastProtocol;

SecureState* Find(SOCKET s)
{
    EnterCriticalSection(TableLock());
    auto it = Table().find(s);
    SecureState* state = it == Table().end() ? nullptr : it->second;
    LeaveCriticalSection(TableLock());
    return state;
}

// Waits until the socket can take more bytes; false on a select failure.
bool WaitWritable(SOCKET s)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    return select(0, nullptr, &set, nullptr, nullptr) != SOCKET_ERROR;
}

// A record once begun is sent whole, also on a non-blocking socket.
bool SendAll(SOCKET s, const char* data, size_t length)
{
    while (length)
    {
        int n = send(s, data, static_cast<int>(length > 0x10000 ? 0x10000 : length), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
        {
            if (!WaitWritable(s))
                return false;
            continue;
        }
        if (n == SOCKET_ERROR)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Hands the server's chain to the hook. Without a hook only a trusted root is required.
bool ValidateServer(SecureState& st)
{
    PCCERT_CONTEXT leaf = nullptr;
    if (QueryContextAttributesW(&st.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &leaf) != SEC_E_OK || !leaf)
        return false;
    std::vector<BLOB> chain;
    chain.push_back(BLOB{leaf->cbCertEncoded, leaf->pbCertEncoded});
    std::vector<PCCERT_CONTEXT> others;
    if (leaf->hCertStore)
    {
        PCCERT_CONTEXT c = nullptr;
        while ((c = CertEnumCertificatesInStore(leaf->hCertStore, c)) != nullptr)
            if (!CertCompareCertificate(X509_ASN_ENCODING, c->pCertInfo, leaf->pCertInfo))
                others.push_back(CertDuplicateCertificateContext(c));
    }
    for (PCCERT_CONTEXT c : others)
        chain.push_back(BLOB{c->cbCertEncoded, c->pbCertEncoded});

    DWORD flags = 0;
    CERT_CHAIN_PARA para;
    ZeroMemory(&para, sizeof(para));
    para.cbSize = sizeof(para);
    PCCERT_CHAIN_CONTEXT chainContext = nullptr;
    if (!CertGetCertificateChain(nullptr, leaf, nullptr, leaf->hCertStore, &para, 0, nullptr, &chainContext) ||
        (chainContext->TrustStatus.dwErrorStatus &
         (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_NOT_SIGNATURE_VALID)))
        flags |= SSL_CERT_FLAG_ISSUER_UNKNOWN;
    if (chainContext)
        CertFreeCertificateChain(chainContext);

    bool accepted;
    if (st.hook)
        accepted = st.hook(SSL_CERT_X509, st.hookContext, static_cast<DWORD>(chain.size()), chain.data(), flags) ==
                   SSL_ERR_OKAY;
    else
        accepted = (flags & SSL_CERT_FLAG_ISSUER_UNKNOWN) == 0;
    for (PCCERT_CONTEXT c : others)
        CertFreeCertificateContext(c);
    CertFreeCertificateContext(leaf);
    return accepted;
}

void Decrypt(SecureState& st);

// The client side of the TLS handshake, blocking on the socket. Records the server sent
// behind its last handshake message are decrypted at once, so they count as waiting
// input although the socket itself has nothing more to announce.
bool Handshake(SOCKET s, SecureState& st)
{
    SCHANNEL_CRED cred;
    ZeroMemory(&cred, sizeof(cred));
    cred.dwVersion = SCHANNEL_CRED_VERSION;
    // SSL 3 is broken: either protocol number gets TLS 1.0 to 1.2.
    cred.grbitEnabledProtocols = SP_PROT_TLS1_0_CLIENT | SP_PROT_TLS1_1_CLIENT | SP_PROT_TLS1_2_CLIENT;
    cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    if (AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr, &cred,
                                  nullptr, nullptr, &st.credentials, &expiry) != SEC_E_OK)
        return false;
    st.hasCredentials = true;

    const ULONG request = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                          ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
    std::string in;
    bool first = true;
    for (;;)
    {
        SecBuffer inBuffers[2] = {{static_cast<ULONG>(in.size()), SECBUFFER_TOKEN, in.empty() ? nullptr : &in[0]},
                                  {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, inBuffers};
        SecBuffer outBuffers[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, outBuffers};
        ULONG attributes = 0;
        SECURITY_STATUS status =
            InitializeSecurityContextW(&st.credentials, first ? nullptr : &st.context, nullptr, request, 0, 0,
                                       first ? nullptr : &inDesc, 0, first ? &st.context : nullptr, &outDesc,
                                       &attributes, &expiry);
        if (first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED))
            st.hasContext = true;
        first = false;
        if (outBuffers[0].cbBuffer && outBuffers[0].pvBuffer)
        {
            bool sent = SendAll(s, static_cast<const char*>(outBuffers[0].pvBuffer), outBuffers[0].cbBuffer);
            FreeContextBuffer(outBuffers[0].pvBuffer);
            if (!sent)
                return false;
        }
        if (status == SEC_E_INCOMPLETE_MESSAGE)
        {
            // Keep what came and read more.
        }
        else if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)
        {
            if (inBuffers[1].BufferType == SECBUFFER_EXTRA && inBuffers[1].cbBuffer)
                in = in.substr(in.size() - inBuffers[1].cbBuffer);
            else
                in.clear();
            if (status == SEC_E_OK)
                break;
            if (!in.empty())
                continue;
        }
        else
            return false;
        char buffer[8192];
        int n = recv(s, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        in.append(buffer, static_cast<size_t>(n));
    }
    if (QueryContextAttributesW(&st.context, SECPKG_ATTR_STREAM_SIZES, &st.sizes) != SEC_E_OK)
        return false;
    if (!ValidateServer(st))
        return false;
    EnterCriticalSection(&st.lock);
    st.raw = in;
    st.established = true;
    Decrypt(st);
    LeaveCriticalSection(&st.lock);
    return true;
}

// Decrypts every whole record in st.raw into st.plain. Under st.lock.
void Decrypt(SecureState& st)
{
    while (!st.raw.empty() && !st.peerClosed && !st.error)
    {
        SecBuffer buffers[4] = {{static_cast<ULONG>(st.raw.size()), SECBUFFER_DATA, &st.raw[0]},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        SECURITY_STATUS status = DecryptMessage(&st.context, &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            return;
        if (status == SEC_I_CONTEXT_EXPIRED)
        {
            st.peerClosed = true;
            st.raw.clear();
            return;
        }
        if (status != SEC_E_OK)
        {
            st.error = WSAECONNABORTED;
            return;
        }
        std::string extra;
        for (SecBuffer& b : buffers)
        {
            if (b.BufferType == SECBUFFER_DATA && b.cbBuffer)
                st.plain.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
            else if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer)
                extra.assign(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
        }
        st.raw.swap(extra);
    }
}

// Reads ciphertext: when block, waits for at least one read; otherwise takes only what
// is already there. Then decrypts what it can. False when a blocking read found a
// non-blocking socket empty.
bool Pump(SOCKET s, SecureState& st, bool block)
{
    for (;;)
    {
        EnterCriticalSection(&st.lock);
        bool done = st.peerClosed || st.error;
        LeaveCriticalSection(&st.lock);
        if (done)
            return true;
        if (!block)
        {
            u_long waiting = 0;
            if (ioctlsocket(s, FIONREAD, &waiting) != 0)
            {
                EnterCriticalSection(&st.lock);
                st.error = WSAGetLastError();
                LeaveCriticalSection(&st.lock);
                return true;
            }
            if (!waiting)
            {
                // Readable with nothing waiting is the peer's end.
                fd_set set;
                FD_ZERO(&set);
                FD_SET(s, &set);
                timeval zero = {0, 0};
                if (select(0, &set, nullptr, nullptr, &zero) != 1)
                    return true;
            }
        }
        char buffer[16384];
        int n = recv(s, buffer, sizeof(buffer), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return !block;
        EnterCriticalSection(&st.lock);
        if (n > 0)
        {
            st.raw.append(buffer, static_cast<size_t>(n));
            Decrypt(st);
        }
        else if (n == 0)
            st.peerClosed = true;
        else
            st.error = WSAGetLastError();
        LeaveCriticalSection(&st.lock);
        if (!block)
        {
            u_long more = 0;
            if (ioctlsocket(s, FIONREAD, &more) != 0 || !more)
                return true;
        }
        else
            return true;
    }
}

bool InSet(const fd_set* set, SOCKET s)
{
    if (set)
        for (u_int i = 0; i < set->fd_count; ++i)
            if (set->fd_array[i] == s)
                return true;
    return false;
}

// Wine's server asserts (and dies) when one poll lists a socket in the exception set and
// in another set too, so such a select is split: the wait on the read and write sets, then
// an immediate look at the exception set.
int PlainSelect(int count, fd_set* readable, fd_set* writable, fd_set* failed, const timeval* timeout)
{
    bool overlap = false;
    for (u_int i = 0; failed && i < failed->fd_count && !overlap; ++i)
        overlap = InSet(readable, failed->fd_array[i]) || InSet(writable, failed->fd_array[i]);
    if (!overlap)
        return select(count, readable, writable, failed, const_cast<timeval*>(timeout));
    fd_set exceptions = *failed;
    int n = select(count, readable, writable, nullptr, const_cast<timeval*>(timeout));
    if (n == SOCKET_ERROR)
        return n;
    timeval zero = {0, 0};
    int e = select(count, nullptr, nullptr, &exceptions, &zero);
    if (e == SOCKET_ERROR)
        return e;
    *failed = exceptions;
    return n + e;
}

bool HasInput(SecureState& st)
{
    EnterCriticalSection(&st.lock);
    bool ready = !st.plain.empty() || st.peerClosed || st.error;
    LeaveCriticalSection(&st.lock);
    return ready;
}
}

int SslSetSockOpt(SOCKET s, int level, int option, const char* value, int length)
{
    if (level != SOL_SOCKET || option != SO_SECURE)
        return setsockopt(s, level, option, value, length);
    if (!value || length != 4 || *reinterpret_cast<const DWORD*>(value) != SO_SEC_SSL)
    {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    EnterCriticalSection(TableLock());
    if (!Table().count(s))
        Table()[s] = new SecureState;
    LeaveCriticalSection(TableLock());
    return 0;
}

int SslWSAIoctl(SOCKET s, DWORD code, void* in, DWORD inLength, void* out, DWORD outLength, DWORD* returned,
                LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion)
{
    if (code != SO_SSL_SET_FLAGS && code != SO_SSL_SET_PROTOCOLS && code != SO_SSL_SET_VALIDATE_CERT_HOOK &&
        code != SO_SSL_PERFORM_HANDSHAKE)
        return WSAIoctl(s, code, in, inLength, out, outLength, returned, overlapped, completion);
    SecureState* st = Find(s);
    if (!st)
    {
        WSASetLastError(WSAEOPNOTSUPP);
        return SOCKET_ERROR;
    }
    if (returned)
        *returned = 0;
    switch (code)
    {
    case SO_SSL_SET_FLAGS:
        if (!in || inLength < 4)
            break;
        st->deferred = (*static_cast<DWORD*>(in) & SSL_FLAG_DEFER_HANDSHAKE) != 0;
        return 0;
    case SO_SSL_SET_PROTOCOLS:
    {
        const SslProtocols* list = static_cast<const SslProtocols*>(in);
        if (!list || inLength < sizeof(DWORD) || list->count < 1 ||
            inLength < sizeof(DWORD) + list->count * sizeof(SslProtocol))
            break;
        st->protocol = list->list[0].protocol;
        if (st->protocol != SSL_PROTOCOL_SSL3 && st->protocol != SSL_PROTOCOL_TLS1)
            break;
        InterlockedExchange(&g_lastProtocol, static_cast<LONG>(st->protocol));
        return 0;
    }
    case SO_SSL_SET_VALIDATE_CERT_HOOK:
        if (!in || inLength < sizeof(SslValidateCertHook))
            break;
        st->hook = static_cast<SslValidateCertHook*>(in)->hook;
        st->hookContext = static_cast<SslValidateCertHook*>(in)->context;
        return 0;
    case SO_SSL_PERFORM_HANDSHAKE:
        if (st->established || st->hasContext)
            break;
        if (!Handshake(s, *st))
        {
            WSASetLastError(WSAECONNABORTED);
            return SOCKET_ERROR;
        }
        return 0;
    }
    WSASetLastError(WSAEINVAL);
    return SOCKET_ERROR;
}

int SslConnect(SOCKET s, const sockaddr* address, int length)
{
    if (connect(s, address, length) == SOCKET_ERROR)
        return SOCKET_ERROR;
    SecureState* st = Find(s);
    if (st && !st->deferred && !Handshake(s, *st))
    {
        WSASetLastError(WSAECONNABORTED);
        return SOCKET_ERROR;
    }
    return 0;
}

int SslSend(SOCKET s, const char* data, int length, int flags)
{
    SecureState* st = Find(s);
    if (!st || !st->established)
        return send(s, data, length, flags);
    if (length < 0)
    {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    EnterCriticalSection(&st->sendLock);
    int done = 0;
    bool ok = true;
    std::vector<char> record(st->sizes.cbHeader + st->sizes.cbMaximumMessage + st->sizes.cbTrailer);
    while (ok && done < length)
    {
        ULONG chunk = static_cast<ULONG>(length - done);
        if (chunk > st->sizes.cbMaximumMessage)
            chunk = st->sizes.cbMaximumMessage;
        memcpy(&record[st->sizes.cbHeader], data + done, chunk);
        SecBuffer buffers[4] = {{st->sizes.cbHeader, SECBUFFER_STREAM_HEADER, &record[0]},
                                {chunk, SECBUFFER_DATA, &record[st->sizes.cbHeader]},
                                {st->sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, &record[st->sizes.cbHeader + chunk]},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        EnterCriticalSection(&st->lock);
        SECURITY_STATUS status = EncryptMessage(&st->context, 0, &desc, 0);
        LeaveCriticalSection(&st->lock);
        if (status != SEC_E_OK)
        {
            WSASetLastError(WSAECONNABORTED);
            ok = false;
            break;
        }
        ok = SendAll(s, &record[0], buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
        if (ok)
            done += static_cast<int>(chunk);
    }
    LeaveCriticalSection(&st->sendLock);
    return ok ? done : SOCKET_ERROR;
}

int SslRecv(SOCKET s, char* buffer, int length, int flags)
{
    SecureState* st = Find(s);
    if (!st || !st->established)
        return recv(s, buffer, length, flags);
    if (length < 0 || (length && !buffer))
    {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    while (!HasInput(*st))
        if (!Pump(s, *st, true))
        {
            WSASetLastError(WSAEWOULDBLOCK);
            return SOCKET_ERROR;
        }
    EnterCriticalSection(&st->lock);
    int result;
    if (!st->plain.empty())
    {
        result = static_cast<int>(st->plain.size() < static_cast<size_t>(length) ? st->plain.size() : length);
        memcpy(buffer, st->plain.data(), static_cast<size_t>(result));
        if (!(flags & MSG_PEEK))
            st->plain.erase(0, static_cast<size_t>(result));
    }
    else if (st->error)
    {
        WSASetLastError(st->error);
        result = SOCKET_ERROR;
    }
    else
        result = 0;
    LeaveCriticalSection(&st->lock);
    return result;
}

int SslIoctlSocket(SOCKET s, long command, u_long* value)
{
    SecureState* st = Find(s);
    if (!st || !st->established || command != static_cast<long>(FIONREAD))
        return ioctlsocket(s, command, value);
    Pump(s, *st, false);
    EnterCriticalSection(&st->lock);
    *value = static_cast<u_long>(st->plain.size());
    LeaveCriticalSection(&st->lock);
    return 0;
}

int SslSelect(int count, fd_set* readable, fd_set* writable, fd_set* failed, const timeval* timeout)
{
    std::vector<std::pair<SOCKET, SecureState*>> secure;
    if (readable)
        for (u_int i = 0; i < readable->fd_count; ++i)
        {
            SecureState* st = Find(readable->fd_array[i]);
            if (st && st->established)
                secure.push_back({readable->fd_array[i], st});
        }
    if (secure.empty())
        return PlainSelect(count, readable, writable, failed, timeout);

    const fd_set inRead = *readable;
    const fd_set inWrite = writable ? *writable : fd_set();
    const fd_set inFailed = failed ? *failed : fd_set();
    DWORD start = GetTickCount();
    DWORD limit = timeout ? static_cast<DWORD>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : INFINITE;
    for (;;)
    {
        // Plaintext already decrypted, or the peer's end, needs no wait.
        fd_set ready;
        FD_ZERO(&ready);
        for (auto& p : secure)
            if (HasInput(*p.second))
                FD_SET(p.first, &ready);
        DWORD elapsed = GetTickCount() - start;
        timeval left = {0, 0};
        if (ready.fd_count == 0 && limit != INFINITE && elapsed < limit)
        {
            left.tv_sec = static_cast<long>((limit - elapsed) / 1000);
            left.tv_usec = static_cast<long>((limit - elapsed) % 1000) * 1000;
        }
        *readable = inRead;
        if (writable)
            *writable = inWrite;
        if (failed)
            *failed = inFailed;
        int n = PlainSelect(count, readable, writable, failed,
                            ready.fd_count || limit != INFINITE ? &left : nullptr);
        if (n == SOCKET_ERROR)
            return n;
        // A raw-readable secure socket counts only once it yields plaintext or its end.
        for (auto& p : secure)
            if (FD_ISSET(p.first, readable) && !FD_ISSET(p.first, &ready))
            {
                Pump(p.first, *p.second, false);
                if (HasInput(*p.second))
                    FD_SET(p.first, &ready);
            }
        fd_set result;
        FD_ZERO(&result);
        for (u_int i = 0; i < readable->fd_count; ++i)
        {
            SOCKET r = readable->fd_array[i];
            bool isSecure = false;
            for (auto& p : secure)
                isSecure = isSecure || p.first == r;
            if (!isSecure)
                FD_SET(r, &result);
        }
        for (u_int i = 0; i < ready.fd_count; ++i)
            FD_SET(ready.fd_array[i], &result);
        *readable = result;
        int total = static_cast<int>(result.fd_count) + (writable ? static_cast<int>(writable->fd_count) : 0) +
                    (failed ? static_cast<int>(failed->fd_count) : 0);
        if (total)
            return total;
        if (limit != INFINITE && GetTickCount() - start >= limit)
            return 0;
    }
}

bool SslInputPending(SOCKET s)
{
    SecureState* st = Find(s);
    return st && st->established && HasInput(*st);
}

int SslCloseSocket(SOCKET s)
{
    EnterCriticalSection(TableLock());
    auto it = Table().find(s);
    SecureState* st = nullptr;
    if (it != Table().end())
    {
        st = it->second;
        Table().erase(it);
    }
    LeaveCriticalSection(TableLock());
    delete st;
    return closesocket(s);
}

DWORD SslLastProtocol()
{
    return static_cast<DWORD>(g_lastProtocol);
}
