#pragma once

// What a transfer cut off left of its navigation lists, set right by the leftover check of the folder.

#include <string>
#include <system_error>
#include <vector>

// A navigation list that the leftover check set right.
struct NavigationListSetRight {
    std::string name;      // "1.txt"
    int records = 0;       // that it names now
    std::error_code error; // why it could not be rewritten, and names what it did
};

// A transfer cut off between a record and its line left its navigation list short, or under its unfinished name: each
// list gets the lines of the records that follow its own in the folder and were written after its last line, up to the
// first record of another list, and its name. A torn last line names no record. A list under its own name that names
// what the folder does not hold as the transfer wrote it is left as it is; an unfinished one keeps the lines of the
// records that the folder holds. Gives the lists that had to be set right, and those that could not be. A folder that
// cannot be read to its end leaves the lists whose records it may not show as they are, and `unread` says why.
std::vector<NavigationListSetRight> SetNavigationListsRight(const std::string& folder, std::error_code& unread);

// Whether the folder holds a list, under its name or unfinished, for SetNavigationListsRight to look at.
bool HoldsNavigationLists(const std::string& folder);

// "1.txt: the navigation list, set right to name the 3 records here", for the operator.
std::string DescribeNavigationListSetRight(const NavigationListSetRight& list);
