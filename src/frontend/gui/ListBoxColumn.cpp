/*
 * Stores the given name and width as they are, unchecked.
 */
#include "frontend/gui/ListBoxColumn.h"

ListBoxColumn::ListBoxColumn(const std::string& n, int wd) : width(wd), name(n) {}

ListBoxColumn::~ListBoxColumn() {}
