#include "VolumeKeyHook.h"

HWND SetVolumeKeyTarget(HWND /*window*/) { return nullptr; }
bool InstallVolumeKeyHook(HINSTANCE /*instance*/, HOOKPROC /*procedure*/) { return false; }
void RemoveVolumeKeyHook() {}
LRESULT CALLBACK VolumeKeyHookProc(int /*code*/, WPARAM /*message*/, LPARAM /*keyRecord*/) { return 0; }
bool IsVolumeKeyHookInstalled() { return false; }
