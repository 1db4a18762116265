// Hashes and random bytes of the login, from the platform's cryptographic service.
#pragma once
#include <stdint.h>

// SHA-1 of the bytes; false when the service cannot give it.
bool Sha1(const void* data, unsigned int length, unsigned char digest[20]);
// Random bytes from the system's cryptographic source; false when it fails.
bool RandomBytes(unsigned char* out, unsigned int length);
// Lower-case hexadecimal of the bytes into out (2 * length + 1 bytes).
void ToHex(const unsigned char* bytes, int length, char* out);
// Base64 (standard alphabet) of bytes as a new zero-terminated text (delete[]).
char* Base64Encode(const unsigned char* bytes, int length);
// Bytes of a base64 text (line breaks allowed) as a new buffer (delete[]) with a zero after
// them; null for text that is not base64.
unsigned char* Base64Decode(const unsigned short* text, int* length);
