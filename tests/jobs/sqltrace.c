/* Preloaded into the program by job tests that need to know which tables a job reads: every SQL
   text the program prepares is appended to the file that TABWELL_SQL_TRACE names. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*prepare_fn)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** stmt,
                       const char** tail) {
    static prepare_fn next = NULL;
    if (next == NULL) {
        void* symbol = dlsym(RTLD_NEXT, "sqlite3_prepare_v2");
        memcpy(&next, &symbol, sizeof next);
    }
    const char* path = getenv("TABWELL_SQL_TRACE");
    if (path != NULL && sql != NULL) {
        FILE* f = fopen(path, "a");
        if (f != NULL) {
            fwrite(sql, 1, bytes < 0 ? strlen(sql) : (size_t)bytes, f);
            fputs("\n;;\n", f);
            fclose(f);
        }
    }
    return next(db, sql, bytes, stmt, tail);
}
