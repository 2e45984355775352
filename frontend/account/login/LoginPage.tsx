// "/login": sign in with the maker's service in the browser, or paste the link it shows.
import { ArrowLeft, Moon, Sun } from "lucide-react";
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { signInWithPastedLink } from "../deepLinkHandler";
import { signInPageUrl, type SignInPage } from "../../host/serviceClient";
import { Button } from "../../ui/Button";
import { Tooltip } from "../../ui/Tooltip";
import { opener } from "../../host/opener";
import { useUserStore } from "../../store/credentials/useUserStore";
import { useTheme } from "../../ui/theme/ThemeProvider";
import { toast } from "sonner";
import { FadingGrid } from "./FadingGrid";
import { ProductOverview } from "./ProductOverview";

const OPEN_FAILURES: Record<SignInPage, string> = {
  google: "Failed to open authentication page. Please try again.",
  signup: "Failed to open sign up page. Please try again.",
  login: "Failed to open login page. Please try again.",
};

function PastedLink({ onClose }: { onClose(): void }) {
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (text.trim() === "" || busy) return;
    setBusy(true);
    const result = await signInWithPastedLink(text);
    setBusy(false);
    if (result.ok) onClose();
    else setError(result.error);
  };
  return (
    <div className="flex flex-col gap-2">
      <input
        autoFocus
        value={text}
        placeholder="Paste your login link here"
        aria-label="Login link"
        onChange={(e) => {
          setText(e.target.value);
          setError(null);
        }}
        onKeyDown={(e) => e.key === "Enter" && void submit()}
        className="h-8 rounded-md border border-border bg-background px-2 font-mono text-xs text-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring"
      />
      {error && (
        <p role="alert" className="text-xs text-danger">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <Button onClick={onClose}>Cancel</Button>
        <Button variant="primary" disabled={text.trim() === "" || busy} onClick={() => void submit()}>
          Submit
        </Button>
      </div>
    </div>
  );
}

export function LoginPage() {
  const navigate = useNavigate();
  const { resolvedTheme, toggleTheme } = useTheme();
  const signedIn = useUserStore((s) => s.isAuthenticated);
  const [pasting, setPasting] = useState(false);

  useEffect(() => {
    if (!signedIn) return;
    navigate("/", { replace: true });
  }, [signedIn, navigate]);

  const open = (page: SignInPage) =>
    opener.openUrl(signInPageUrl(page)).catch((error) => {
      console.error("Failed to open auth URL:", error);
      toast.error(OPEN_FAILURES[page]);
    });
  const back = () => (window.history.length > 1 ? navigate(-1) : navigate("/tables"));

  return (
    <main className="flex h-full bg-background text-foreground">
      <div className="flex w-full flex-col md:w-1/2 md:max-w-[560px] md:border-r md:border-border">
        <div className="flex h-12 shrink-0 items-center justify-between px-3">
          <Tooltip label="Go back" side="bottom">
            <Button size="icon" variant="ghost" aria-label="Go back" onClick={back}>
              <ArrowLeft aria-hidden className="size-4" />
            </Button>
          </Tooltip>
          <Tooltip label="Toggle theme" side="bottom">
            <Button size="icon" variant="ghost" aria-label="Toggle theme" onClick={toggleTheme}>
              {resolvedTheme === "dark" ? <Sun aria-hidden className="size-4" /> : <Moon aria-hidden className="size-4" />}
            </Button>
          </Tooltip>
        </div>
        <div className="flex flex-1 items-center justify-center overflow-y-auto px-6 pb-8">
          <div className="flex w-full max-w-xs flex-col gap-3">
            <div className="mb-3 flex flex-col items-center gap-2">
              <svg viewBox="0 0 24 24" className="size-10" aria-hidden>
                <rect x="2" y="2" width="20" height="20" rx="5" className="fill-accent" />
                <path d="M7 8h10M7 12h10M7 16h6M12 6v12" className="stroke-accent-foreground" strokeWidth="1.6" strokeLinecap="round" fill="none" />
              </svg>
              <h1 className="text-[18px] font-semibold">Grid Wren</h1>
            </div>
            <Button variant="primary" onClick={() => void open("google")}>
              Continue with Google
            </Button>
            <div className="grid grid-cols-2 gap-2">
              <Button onClick={() => void open("signup")}>Sign up</Button>
              <Button onClick={() => void open("login")}>Log in</Button>
            </div>
            {pasting ? (
              <PastedLink onClose={() => setPasting(false)} />
            ) : (
              <Button variant="ghost" size="sm" onClick={() => setPasting(true)}>
                Enter code manually
              </Button>
            )}
          </div>
        </div>
      </div>
      <div className="relative hidden flex-1 items-center justify-center overflow-hidden bg-surface p-10 md:flex">
        <FadingGrid />
        <ProductOverview />
      </div>
    </main>
  );
}
