// Which link targets a message may open: only web and mail addresses leave the app.
const ALLOWED = new Set(["http:", "https:", "mailto:"]);

export function isOpenableLink(href: string | undefined | null): href is string {
  if (!href) return false;
  try {
    return ALLOWED.has(new URL(href).protocol);
  } catch {
    return false;
  }
}
