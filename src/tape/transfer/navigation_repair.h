#pragma once

// What a transfer cut off left of its navigation lists, set right by the leftover check of the folder.

#include <string>
#include <system_error>
#include <vector>

// A navigation list that the leftover check set right, or left as it is.
struct NavigationListSetRight {
    std::string name;      // "1.txt"; "1.txt.unfinished" for one left unfinished
    int records = 0;       // that it names now
    std::error_code error; // why it could not be rewritten, and names what it did
    std::string unseen;    // why it was left unfinished as it is: its records are out of sight ("its records are in
                           // 4.sgy.partial")
};

// A transfer names its list only once the list is whole; one that was cut off, or whose list lacks the line of a
// record written, leaves the list under its unfinished name. Each such list gets the lines of the records of its run:
// those of the folder from the one that it is named after, in the order in which the transfer writes them, up to the
// first record of another list. The lines that it holds are kept, a torn last line aside, and the records after them
// get theirs. A list whose records the check cannot see (in a reel left under its temporary name, in another folder,
// or in a file that does not read) stays as it is, and says why; so does one whose lines do not name the records of
// its run. A list under its own name is left alone. Gives the lists that were set right, and those that could not be.
// A folder that cannot be read to its end leaves every list as it is, and `unread` says why.
std::vector<NavigationListSetRight> SetNavigationListsRight(const std::string& folder, std::error_code& unread);

// Whether the folder holds a list under its unfinished name, whose records SetNavigationListsRight reads.
bool HoldsUnfinishedLists(const std::string& folder);

// "1.txt: the navigation list, set right to name the 3 records here", for the operator.
std::string DescribeNavigationListSetRight(const NavigationListSetRight& list);
