#pragma once
// The SDK stand-in as one include: the host's names, types, statuses and
// services. Test hooks are in testing.h, which the plug-in never includes.
#include <hostsdk/core.h>
#include <hostsdk/geometry.h>
#include <hostsdk/rxobject.h>
#include <hostsdk/resbuf.h>
#include <hostsdk/database.h>
#include <hostsdk/entities.h>
#include <hostsdk/textmetrics.h>
#include <hostsdk/rx.h>
#include <hostsdk/documents.h>
#include <hostsdk/printer.h>
#include <hostsdk/editor.h>
#include <hostsdk/jig.h>
#include <hostsdk/win32.h>
