#pragma once
// A hand-written scanner for the XML the converter writes (UTF-8, elements, attributes,
// text, comments, CDATA, processing instructions, namespace prefixes), several times
// faster than the general reader on a scenario of tens of megabytes. It sends the same
// events, with the same texts, as ParseXmlFile's reader would.
//
// Whatever it does not handle itself (a document type, another encoding, entities other
// than the five built-in ones, names outside ASCII) or finds wrong (a document that is
// not well-formed), it leaves to the general reader: it then answers false and the
// caller starts again with that reader, which gives its own description of the fault.
#include <functional>
#include <string_view>

class clsXMLParse;

// Sends the events of the document `text` to `handler`. False when the text is left to
// the general reader; the handler may then hold part of a tree, to be thrown away.
// `pump` (optional) is called now and then during long scans.
bool ScanXmlText(std::string_view text, clsXMLParse& handler, const std::function<void()>& pump = {});
