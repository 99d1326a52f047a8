// Part of every test program of a build with the sanitizers (LEXAVO_SANITIZE): what the
// leak checker leaves out. The D-Bus library that Qt's X11 platform loads in the tests that
// run in a real X server keeps a buffer until the process ends, which is none of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
