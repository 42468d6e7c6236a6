/* demo.c: a small program to try the printouts on. */
#include <stdio.h>

static int total;

static void add(int n)
{
    total += n;
}

static int report(const char *label)
{
    if (total > 10) {
        printf("%s: %d (large)\n", label, total);
    } else {
        printf("%s: %d\n", label, total);
    }
    return total;
}

int main(void)
{
    int i;
    for (i = 0; i < 5; i++) {
        add(i);
    }
    return report("total") > 0 ? 0 : 1;
}
