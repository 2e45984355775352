import { Component, type ErrorInfo, type ReactNode } from "react";
import { TriangleAlert } from "lucide-react";
import { logError } from "../store/errorLog";
import { Button } from "../ui/Button";

interface State {
  error: Error | null;
}

/** Catches a rendering error anywhere below it and offers to try again or reload. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: Error): State {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error("ErrorBoundary caught an error:", error);
    console.error("Error info:", info);
    logError(error, { componentStack: info.componentStack });
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div role="alert" className="flex h-full items-center justify-center bg-background p-6 text-foreground">
        <div className="flex max-w-md flex-col items-center gap-3 text-center">
          <TriangleAlert aria-hidden className="size-10 text-danger" strokeWidth={1.5} />
          <h1 className="text-[17px] font-semibold">Something went wrong</h1>
          <p className="text-[13px] text-muted-foreground" data-selectable>
            {error.message || "An unexpected error occurred"}
          </p>
          <div className="mt-2 flex gap-2">
            <Button variant="secondary" onClick={() => window.location.reload()}>
              Reload Page
            </Button>
            <Button variant="primary" onClick={() => this.setState({ error: null })}>
              Try Again
            </Button>
          </div>
          <p className="mt-2 text-xs text-muted-foreground">
            If this error persists, please check the console for more details or contact support.
          </p>
        </div>
      </div>
    );
  }
}
