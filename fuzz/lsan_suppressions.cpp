// Leak reports the sanitized harnesses do not make: fontconfig keeps its
// configuration and font caches for the whole life of the process, and the
// leak checker at exit sees them as lost.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
