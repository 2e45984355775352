// Events the host sends ("file-opened", "deep-link-received", …). The host
// calls window.__GRIDWREN_EVENTS__.dispatch(name, payload); listeners here get them.

export type Unlisten = () => void;
type Listener = (payload: unknown) => void;

const listeners = new Map<string, Set<Listener>>();

export function installEventDispatcher(): void {
  if (typeof window === "undefined" || window.__GRIDWREN_EVENTS__) return;
  window.__GRIDWREN_EVENTS__ = {
    dispatch(event, payload) {
      for (const listener of [...(listeners.get(event) ?? [])]) {
        try {
          listener(payload);
        } catch (e) {
          console.error(`listener for ${event} failed:`, e);
        }
      }
    },
  };
}

export function listen<T>(event: string, handler: (payload: T) => void): Unlisten {
  installEventDispatcher();
  const set = listeners.get(event) ?? new Set<Listener>();
  listeners.set(event, set);
  const listener = handler as Listener;
  set.add(listener);
  return () => set.delete(listener);
}

export function once<T>(event: string, handler: (payload: T) => void): Unlisten {
  const stop = listen<T>(event, (payload) => {
    stop();
    handler(payload);
  });
  return stop;
}
