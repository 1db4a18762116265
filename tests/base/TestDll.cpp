// A small DLL whose export the loader tests find by wide name.
extern "C" __declspec(dllexport) int TestDllAnswer()
{
    return 42;
}
