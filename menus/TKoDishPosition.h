#pragma once

// The position of a dish inside a menu-like document (sort_no of its work row), as the collection of
// the document's dishes orders and swaps them. Every kind of dish inside a menu has one.
class TKoDishPosition
{
public:
    virtual ~TKoDishPosition() = default;
    virtual int SortNo() const = 0;
    // Writes a new position to the work row; nothing when it is the same. False (position unchanged,
    // lastError() of the dish) when the dish has no work row or the row cannot be written.
    virtual bool setSortNo(int value) = 0;
    // Sets the position in memory only, when a rollback put the work row back.
    virtual void KeepSort(int value) = 0;
};
