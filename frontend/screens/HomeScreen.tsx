import { useEffect, useState } from "react";
import { app, os } from "../host/app";
import { isInsideHost } from "../host/invoke";

// A first screen that proves the host answers: it shows the app's identity.
export function HomeScreen() {
  const [about, setAbout] = useState<string>("");
  const [error, setError] = useState<string>("");

  useEffect(() => {
    if (!isInsideHost()) {
      setError("Open this page inside Grid Wren.");
      return;
    }
    Promise.all([app.name(), app.version(), os.platform()])
      .then(([name, version, platform]) => setAbout(`${name} ${version} on ${platform}`))
      .catch((e: Error) => setError(e.message));
  }, []);

  return (
    <main style={{ fontFamily: "system-ui, sans-serif", padding: 32 }}>
      <h1 id="app-title">Grid Wren</h1>
      <p id="app-about">{about}</p>
      {error && <p id="app-error">{error}</p>}
    </main>
  );
}
