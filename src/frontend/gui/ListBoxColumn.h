#pragma once
#include <string>

// A named column width a list box keeps for its owner; the list draws one column only.
class ListBoxColumn {
public:
    ListBoxColumn(const std::string& name = std::string(), int width = 0);
    virtual ~ListBoxColumn();

    int width = 0;
    std::string name;
};
