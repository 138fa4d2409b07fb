// The maker's web site and contact: the help document's web copy, the about box's site link and
// its contact link are built on these. Change them here only.
#pragma once

namespace MakerSite {

// Scheme and host, without a trailing slash.
inline constexpr char Address[] = "https://lumivane.org";
inline constexpr char Mail[] = "contact@lumivane.org";
inline constexpr char Author[] = "The Lumivane authors";

} // namespace MakerSite
