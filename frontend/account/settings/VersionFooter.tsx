import { useEffect, useState } from "react";
import { app, os } from "../../host/app";

/** The build's version as the host reports it ("v" and the version) and "linux 6.1 (x86_64) · unix · en-US". */
export function VersionFooter() {
  const [version, setVersion] = useState<string | null>(null);
  const [platform, setPlatform] = useState<string | null>(null);
  useEffect(() => {
    app.version().then(setVersion, () => {});
    Promise.all([os.platform(), os.version(), os.arch(), os.family(), os.locale()])
      .then(([p, v, a, f, l]) => setPlatform(`${p} ${v} (${a}) · ${f} · ${l ?? ""}`))
      .catch(() => {});
  }, []);
  return (
    <footer className="pb-2 text-center text-xs text-muted-foreground tabular-nums">
      {version && <p>v{version}</p>}
      {platform && <p>{platform}</p>}
    </footer>
  );
}
