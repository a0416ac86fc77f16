#pragma once
// The generic row dialog of the administration window: one labelled entry
// per column, whatever the table.
#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "admin/table_browser.h"

namespace tempiro {

// Shows the dialog over parent. OK copies every entry's text into its
// column's Value and returns true; Annuler, Escape or closing leave the
// values as they were.
bool run_edit_row_dialog(GtkWindow* parent, const std::string& title,
                         std::vector<AdminColumn>& columns, bool add);

} // namespace tempiro
