/* The yardstick of the start-up benchmark: a C program that prints one line. */
#include <stdio.h>

int main(void) {
    puts("minimal 0.1.0");
    return 0;
}
