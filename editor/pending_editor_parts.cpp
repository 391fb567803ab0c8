// Minimal definitions of the editor operations that are still being written elsewhere: mouse input, the
// EDIT page and its plots, the PLAY page and user-controls list, the menus, the plot model and the
// reference datasets. Each does the least that keeps the editor consistent; they go away one by one as the
// real definitions land.

#include "editor/plot_model.h"
#include "editor/tubrix_gui_control.h"
