// Placeholder until the dialog lands.
#include "menu/menu.h"
#include "platform/platform.h"

namespace tarvelon::menu {

int run_dialog() {
    platform::write_error("The dialog is not available yet; give options and file names.\n");
    platform::end_run(0);
}

}  // namespace tarvelon::menu
