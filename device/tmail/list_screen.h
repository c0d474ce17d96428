// The message list screen: the messages of one folder at a time, switched with left and right,
// kept up to date from the store's change notifications. The action key opens the selected
// message (a draft in the composer); the menu offers New, Reply, Delete, Move to Drafts, Send
// and Empty Deleted Items. Back ends the application.
#pragma once

#include "command_line.h"
#include "windows.h"

// Runs the list until it is left; `first` is what the start asked for (a new message opens the
// composer over the list at once).
int RunListScreen(HINSTANCE instance, const TmailRequest& first);

// A request handed over by a later start: the list comes to the front, a child screen open
// over it leaves (a composer keeping its draft) and the request is carried out.
void HandRequestToList(const TmailRequest& request);
