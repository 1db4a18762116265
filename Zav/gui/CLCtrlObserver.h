// What the contact-list control tells its owner, the main window.
#pragma once

class CCLItem;

class MCLCtrlObserver
{
public:
    // 250 ms after the last change of the selection; the item may be null.
    virtual void OnSelectionChanged(CCLItem* item) = 0;
    virtual void OpenChat(unsigned int contactId) = 0;
    // A horizontal stroke longer than half the control's width.
    virtual void ShowMessageWindow() = 0;
    // A digit key: the account's status menu by its digit.
    virtual void ShowAccountStatusMenu(int digit) = 0;

protected:
    ~MCLCtrlObserver() {}
};
