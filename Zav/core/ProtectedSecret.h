// Secrets kept in the settings, protected for the device user by the system's
// data-protection service: a prefix, then base64 of the protected blob. The core and the
// plug-ins compile the one source, so every secret has the same stored form.
#pragma once
#include "ZavString.h"

namespace Services
{

// The stored form of the secret; empty for an empty secret or when the service cannot
// protect it (a secret is never kept in the clear). The description goes into the blob.
CZavString ProtectSecret(const CZavString& secret, const wchar_t* description);
// True when the stored value carries the protected form's prefix; an older plain value does not.
bool IsProtectedSecret(const CZavString& stored);
// The secret of a value in the protected form; false when it does not decode or unprotect.
bool UnprotectSecret(const CZavString& stored, CZavString& secret);

} // namespace Services
