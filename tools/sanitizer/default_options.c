// Defaults of the sanitizer build, read before ASAN_OPTIONS (which may still override them).
//
// GCC 12's leak checker tracks the thread-local blocks of libraries loaded at run time (Qt's,
// behind the GUI module and Qt's own plugins) by intercepting __tls_get_addr, and guesses each
// block's extent from its address: a block that malloc happens to place 16 bytes into a page is
// taken for an old glibc header, its "size" read from the heap's own bookkeeping, and the
// checker crashes at exit ("Tracer caught signal 11", exit code 1) in whichever run allocates
// so. Not intercepting leaves those blocks out of the leak check's roots; the blocks are
// the libraries' own and hold nothing of ours.
const char* __asan_default_options(void);

const char* __asan_default_options(void) {
    return "intercept_tls_get_addr=0";
}
