/* Native peer of the xls benchmark: `freexl_read FILE` reads every cell of every sheet of a
 * workbook with FreeXL, as a C program that reads .xls files would. Only the benchmark links
 * FreeXL; the product has no part of it. */
#include <freexl.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    const void* handle = NULL;
    unsigned int sheets = 0;
    unsigned short s;
    double sum = 0;
    unsigned long texts = 0, chars = 0;
    int rc;

    if (argc != 2) {
        fprintf(stderr, "usage: freexl_read FILE\n");
        return 1;
    }
    rc = freexl_open(argv[1], &handle);
    if (rc != FREEXL_OK || freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        fprintf(stderr, "freexl_read: cannot read %s (%d)\n", argv[1], rc);
        freexl_close(handle);
        return 1;
    }
    for (s = 0; s < sheets; ++s) {
        unsigned int rows = 0, r;
        unsigned short cols = 0, c;
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
            continue;
        for (r = 0; r < rows; ++r) {
            for (c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    sum += v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    sum += v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    ++texts;
                    chars += strlen(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
        }
    }
    freexl_close(handle);
    /* Shown so that the reads above are not optimised away. */
    fprintf(stderr, "%g %lu %lu\n", sum, texts, chars);
    return 0;
}
