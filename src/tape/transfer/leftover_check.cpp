#include "tape/transfer/leftover_check.h"

#include <fmt/printf.h>

FolderLeftovers SetLeftoversRight(const std::string& folder)
{
    FolderLeftovers leftovers;
    leftovers.records = RecoverInterruptedWrites(folder, kTapeProgramProfile, leftovers.unread);
    // After the records, which the lists name.
    std::error_code listsUnread;
    leftovers.lists = SetNavigationListsRight(folder, listsUnread);
    if (!leftovers.unread)
        leftovers.unread = listsUnread;
    return leftovers;
}

std::string DescribeLeftovers(const std::string& folder, const FolderLeftovers& leftovers)
{
    std::string text;
    if (!leftovers.records.empty() || !leftovers.lists.empty())
        text = fmt::sprintf("A transfer into %s was cut off before its end. It left:", folder);
    for (const InterruptedWrite& write : leftovers.records)
        text += "\n" + DescribeInterruptedWrite(write);
    for (const NavigationListSetRight& list : leftovers.lists)
        text += "\n" + DescribeNavigationListSetRight(list);
    if (leftovers.unread)
        text += fmt::sprintf("%s%s cannot be read to its end (%s): what a transfer cut off there may have left is not "
                             "set right",
                             text.empty() ? "" : "\n", folder, leftovers.unread.message());
    return text;
}
