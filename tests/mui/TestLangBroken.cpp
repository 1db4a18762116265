// A DLL in the pack folder that is not a pack: it lacks MUI_GetString.
extern "C" int NotTheLookup()
{
    return 1;
}
