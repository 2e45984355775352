// Navigation for work that runs outside the screens (imports started by the
// OS or a drop). The routes live after "#"; the shell may install its router's
// own navigate instead.

type Navigate = (path: string) => void;

let navigator: Navigate = (path) => {
  window.location.hash = `#${path}`;
};

export function setWorkspaceNavigator(next: Navigate): void {
  navigator = next;
}

export function navigateTo(path: string): void {
  navigator(path);
}

export function currentPath(): string {
  const hash = window.location.hash.replace(/^#/, "");
  return (hash || "/").split("?")[0];
}

export const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
