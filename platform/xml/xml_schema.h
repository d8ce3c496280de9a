#pragma once
// Validation of a text against the government's XSD schemas, laid out in one
// flat schemas folder under the system's names ("evtMonit-v_S_01_02_00.xsd").
//
// Each schema file is compiled once and kept for the life of the process.
// Its includes and imports are resolved inside its folder only: "X.xsd"
// named by the schema "<name>-<code>.xsd" is "X-<code>.xsd" beside it when
// the folder holds that file (each layout's own tipos and xmldsig schemas),
// else "X.xsd" beside it. A location with a scheme ("http:") or one that
// leads out of the folder is refused, never fetched, and the schema does not
// compile.
//
// The text is read as every outside text (no DTD, no entity, no network, at
// most kMaxDocumentBytes).

#include "xml/xml_document.h"

#include <QByteArray>
#include <QString>

namespace fiscal::xml {

struct SchemaValidation {
    bool valid = false;
    // Every message of the validator (or why the schema or the text could
    // not be read), one a line, each with its line number.
    QString message;
};

// Validates the text against schemaFile (a file name) of schemaFolder. A
// schema that is missing, that does not compile or that is refused makes a
// failed validation whose message names the file.
SchemaValidation validateWithSchema(const QByteArray& xml, const QString& schemaFolder, const QString& schemaFile);

}  // namespace fiscal::xml
