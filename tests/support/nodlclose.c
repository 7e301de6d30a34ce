/* SDL and Mesa unload their drivers at exit; LeakSanitizer then reports what
   those drivers still held as leaks of an unknown module. Keeping every
   library loaded until the process ends makes such reports readable. */
int dlclose(void *handle) { (void)handle; return 0; }
