// A small library for the library-loading test.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer() { return 42; }
