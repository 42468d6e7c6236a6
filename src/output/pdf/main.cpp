// The PDF renderer program, tarvelon-pdf: it only draws the pages.
#include "output/pdf/renderer.h"

int main() { return tarvelon::output::pdf::run_renderer(); }
