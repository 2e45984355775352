import { CircleHelp, MessageSquareText } from "lucide-react";
import type { ReactNode } from "react";
import { useNavigate } from "react-router";
import { openFeedbackPage } from "./feedback";
import { shortcutLabel } from "./shortcuts";
import { Button } from "./Button";
import { Tooltip } from "./Tooltip";

export interface ScreenHeaderProps {
  title: ReactNode;
  /** Feedback and Help on the right, as the working screens have them. */
  withFeedbackAndHelp?: boolean;
  children?: ReactNode;
}

/** The bar at the top of a screen: title or breadcrumb on the left, actions on the right. */
export function ScreenHeader({ title, withFeedbackAndHelp = false, children }: ScreenHeaderProps) {
  const navigate = useNavigate();
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b border-border px-4">
      <h1 className="min-w-0 flex-1 truncate text-[14px] font-semibold text-foreground">{title}</h1>
      {children}
      {withFeedbackAndHelp && (
        <>
          <Tooltip label="Give feedback" side="bottom">
            <Button
              size="sm"
              variant="ghost"
              onClick={() => openFeedbackPage().catch((error) => console.error("Failed to open feedback page:", error))}
            >
              <MessageSquareText aria-hidden className="size-4" />
              Feedback
            </Button>
          </Tooltip>
          <Tooltip label="View help and documentation" shortcut={shortcutLabel("0")} side="bottom">
            <Button size="sm" variant="ghost" onClick={() => navigate("/help")}>
              <CircleHelp aria-hidden className="size-4" />
              Help
            </Button>
          </Tooltip>
        </>
      )}
    </header>
  );
}

