#pragma once
// Blueprint references and wrapping elements in the converter's layout, for the tests of
// the asset editor's file lists and stock reports.
#include <string>

// A reference element `tag` naming provider, product and blueprint path `id`.
inline std::string Triple(const std::string& tag, const std::string& provider, const std::string& product,
                          const std::string& id) {
  return "\t\t\t<" + tag + ">\r\n\t\t\t\t<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n"
         "\t\t\t\t\t<BlueprintSetID>\r\n\t\t\t\t\t\t<iBlueprintLibrary-cBlueprintSetID>\r\n"
         "\t\t\t\t\t\t\t<Provider d:type=\"cDeltaString\">" + provider + "</Provider>\r\n"
         "\t\t\t\t\t\t\t<Product d:type=\"cDeltaString\">" + product + "</Product>\r\n"
         "\t\t\t\t\t\t</iBlueprintLibrary-cBlueprintSetID>\r\n\t\t\t\t\t</BlueprintSetID>\r\n"
         "\t\t\t\t\t<BlueprintID d:type=\"cDeltaString\">" + id + "</BlueprintID>\r\n"
         "\t\t\t\t</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n\t\t\t</" + tag + ">\r\n";
}

// The element `outer` around `inner`.
inline std::string Wrapped(const std::string& outer, const std::string& inner) {
  return "\t\t\t<" + outer + ">\r\n" + inner + "\t\t\t</" + outer + ">\r\n";
}
