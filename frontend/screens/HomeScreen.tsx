import { useEffect, useState } from "react";
import { app, mainWindow, os } from "../host/app";
import { isInsideHost } from "../host/invoke";

// A first screen that proves the host answers: the app's identity, and the
// window's size on request.
export function HomeScreen() {
  const [about, setAbout] = useState<string>("");
  const [windowSize, setWindowSize] = useState<string>("");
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

  const showWindowSize = () =>
    mainWindow
      .innerSize()
      .then(({ width, height }) => setWindowSize(`${width} × ${height}`))
      .catch((e: Error) => setError(e.message));

  return (
    <main style={{ fontFamily: "system-ui, sans-serif", padding: 32 }}>
      <h1 id="app-title">Grid Wren</h1>
      <p id="app-about">{about}</p>
      <button id="show-window-size" type="button" onClick={showWindowSize}>
        Show window size
      </button>
      <p id="window-size">{windowSize}</p>
      {error && <p id="app-error">{error}</p>}
    </main>
  );
}
