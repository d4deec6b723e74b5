/* The whole program of every fixture: the files only carry a version resource,
   so the entry point does nothing and no C runtime is linked. */
int entry(void) { return 0; }
