// The maker's web site and contact: the help document's web copy, the about box's site link and
// its contact link are built on these. Change them here only.
#pragma once

namespace MakerSite {

// Scheme and host, without a trailing slash. The project has no public site yet: the reserved
// .example names open nothing that belongs to someone else until the real ones are known.
inline constexpr char Address[] = "https://lumivane.example";
inline constexpr char Mail[] = "contact@lumivane.example";
inline constexpr char Author[] = "The Lumivane authors";

} // namespace MakerSite
