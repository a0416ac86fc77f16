// Fontconfig, under pango, keeps font patterns until the process ends and
// the leak checker of sanitizer builds reports them. They are not ours: the
// smallest program that lays out one text with pango shows them too.
// Only a sanitizer run calls this hook.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
