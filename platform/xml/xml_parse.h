#pragma once
// Inside the XML layer only: the one safe parse every reader of the layer
// goes through (the document reader, the signer and the schema validator).
// No DTD is loaded or applied, no entity is expanded, nothing is fetched,
// and a text above kMaxDocumentBytes is refused.

#include "xml/xml_document.h"

#include <libxml/tree.h>

namespace fiscal::xml::detail {

enum class Doctype {
    Ignored,  // read without what it declares (the files users pick)
    Refused,  // an Error: texts that are signed or validated carry none
};

// The parsed tree, owned by the caller (xmlFreeDoc); an Error when the text
// is too large or not well-formed. name stands for the text in messages.
xmlDocPtr parseSafely(const QByteArray& bytes, const QString& name, Doctype doctype);

// "(memória)" for a text that has no file name.
QString displayName(const QString& name);

// An Error when an element of the text carries more than kMaxAttributes.
void refuseManyAttributes(const QByteArray& bytes, const QString& shown, const QString& name);

}  // namespace fiscal::xml::detail
