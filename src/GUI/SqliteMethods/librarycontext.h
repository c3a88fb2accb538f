#pragma once
// The device library as one drawing operation reads it.
//
// An operation that reads library data for many blocks (building the equipment
// list, aligning blocks, filling a rack, editing devices) creates one
// LibraryContext, passes it down to every reading and lets it go when the
// operation ends:
//
//     LibraryContext library;
//     for (const AcDbObjectId& id : ids)
//         rows.append(EquipmentListMethods::HandleItem(id, library));
//
// A manufacturer's library file is opened the first time the operation asks about
// that manufacturer, read whole in one connection, and closed again before the
// answer returns; later questions about the same manufacturer are answered from
// what was read. No connection stays open, and nothing outlives the object, so
// a change to the library shows in the next operation. Files the operation never
// asks about are never opened.
//
// Look-ups follow the library's own rules: models (and option names) match
// without regard to ASCII case, descriptions match manufacturer and model
// exactly, and the first row of the file wins. A manufacturer name that is not a
// plain file name, or whose file is missing or unreadable, reads as a library
// without rows. Texts are UTF-8.
//
// A single reading made outside any operation has no context: ReadModelSummary
// then answers with one bound query on the one file it needs.
//
// Not thread-safe: one operation on the host's main thread owns it.
#include "GUI/SqliteMethods/libraryrecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A model's input and output connector lists, as the library writes them.
struct ConnectorLists {
    std::string INs;
    std::string OUTs;
};

// What the equipment list shows of a model besides the drawing's own texts.
struct ModelSummary {
    // Comment of the first row whose Manufacturer and Model equal the ones asked
    // for; none when no row does.
    std::optional<std::string> Description;
    // Sizes of the first row whose Model matches; zeros when any of them is missing.
    Dimensions Size;
};

class LibraryContext {
public:
    LibraryContext();
    ~LibraryContext();
    LibraryContext(const LibraryContext&) = delete;
    LibraryContext& operator=(const LibraryContext&) = delete;

    // The model's row of Full_Table (the first whose Model matches); a default
    // Device when there is none or that row lacks any of the eleven device columns.
    Device GetDevice(const std::string& manufacturer, const std::string& model);
    // INs and OUTs of that same row; empty texts when GetDevice gives a default.
    ConnectorLists GetConnectorLists(const std::string& manufacturer, const std::string& model);
    // Width, Height and Depth of the first row whose Model matches; zeros when
    // there is none or any of the three is missing.
    Dimensions GetDimensions(const std::string& manufacturer, const std::string& model);
    // Description and dimensions together.
    ModelSummary GetModelSummary(const std::string& manufacturer, const std::string& model);
    // Comment of the first option row (software options first, then cards) whose
    // Manufacturer and OptName equal the ones asked for; none when no row does.
    std::optional<std::string> GetOptionDescription(const std::string& manufacturer, const std::string& optionName);

    // Manufacturer names of the library folder made of several words, longest
    // first; read from the folder listing (no file is opened) once per context.
    const std::vector<std::string>& MultiWordManufacturers();

    // How many library files this context has tried to open so far (a missing
    // file counts: it was looked for once and is not looked for again).
    int FilesOpened() const;

    // ---- for one reading made outside any operation

    // GetModelSummary's answer from one bound query on the manufacturer's file.
    static ModelSummary ReadModelSummary(const std::string& manufacturer, const std::string& model);
    // MultiWordManufacturers' answer, listed afresh.
    static std::vector<std::string> ReadMultiWordManufacturers();

private:
    struct Library;
    const Library& Of(const std::string& manufacturer);

    struct State;
    std::unique_ptr<State> state_;
};
