// A screen whose code loads on first use. Unlike React.lazy it can be loaded ahead (preload), and once loaded it
// renders in the first commit, without a round through the Suspense fallback.
import type { ComponentType } from "react";

export interface LazyScreen {
  Screen: ComponentType;
  preload(): Promise<void>;
}

export function lazyScreen(load: () => Promise<ComponentType>): LazyScreen {
  let Loaded: ComponentType | null = null;
  let loading: Promise<void> | null = null;
  let failure: { error: unknown } | null = null;
  const preload = () =>
    (loading ??= load().then(
      (component) => {
        Loaded = component;
        failure = null;
      },
      (error: unknown) => {
        // The next preload or visit loads again; the screen meanwhile shows why it could not.
        loading = null;
        failure = { error };
        throw error;
      },
    ));
  function Screen() {
    if (Loaded) return <Loaded />;
    if (failure) {
      const { error } = failure;
      failure = null;
      throw error;
    }
    // Suspends until the load settles (the nearest Suspense boundary shows its fallback meanwhile); the render
    // after it shows the screen or throws its failure to the error boundary.
    throw preload().catch(() => {});
  }
  return { Screen, preload };
}
