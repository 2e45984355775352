// Services the app starts once, beside each other, when the root mounts:
// deep links, token sync, import triggers, the update check. Each area
// registers its own; one that fails is logged and does not stop the others.
export type StartupService = () => void | (() => void) | Promise<void | (() => void)>;

const services = new Map<string, StartupService>();

export function registerStartupService(name: string, service: StartupService): void {
  services.set(name, service);
}

/** Starts every registered service without waiting for any; answers a function that stops those that can be stopped. */
export function startStartupServices(): () => void {
  const stops: (() => void)[] = [];
  let stopped = false;
  for (const [name, service] of services) {
    const fail = (error: unknown) => console.error(`Failed to start ${name}:`, error);
    try {
      Promise.resolve(service())
        .then((stop) => {
          if (typeof stop !== "function") return;
          if (stopped) stop();
          else stops.push(stop);
        })
        .catch(fail);
    } catch (error) {
      fail(error);
    }
  }
  return () => {
    stopped = true;
    for (const stop of stops.splice(0)) stop();
  };
}
