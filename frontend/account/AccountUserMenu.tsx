// The user menu at the bottom of the sidebar rail, signed in or not.
import { LogIn, LogOut, MessageSquareText, Moon, Settings, Sun } from "lucide-react";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { RailButton } from "../ui/RailButton";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuSeparator, DropdownMenuTrigger } from "../ui/DropdownMenu";
import { Tooltip } from "../ui/Tooltip";
import { openFeedbackPage } from "../ui/feedback";
import { shortcutLabel } from "../ui/shortcuts";
import { useUserStore } from "../store/credentials/useUserStore";
import { useTheme } from "../ui/theme/ThemeProvider";
import { initialsOf } from "./callbackLink";
import { signOut } from "./signOut";

export function AccountUserMenu() {
  const navigate = useNavigate();
  const { resolvedTheme, toggleTheme } = useTheme();
  const user = useUserStore((s) => s.user);
  const giveFeedback = () =>
    openFeedbackPage().catch((error) => {
      console.error("Failed to open feedback page:", error);
      toast.error("Failed to open feedback page");
    });
  const logOut = () =>
    signOut({ navigate }).catch((error) => toast.error("Failed to logout", { description: error instanceof Error ? error.message : String(error) }));

  const name = user ? user.name : "Guest";
  const detail = user ? user.email : "Not signed in";
  return (
    <DropdownMenu>
      <Tooltip label={name}>
        <DropdownMenuTrigger asChild>
          <RailButton label="User menu" data-testid="user-menu">
            <span className="flex size-7 items-center justify-center rounded-full bg-accent/15 text-[11px] font-semibold text-accent">
              {user ? initialsOf(user.name) : "U"}
            </span>
          </RailButton>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent>
        <DropdownMenuLabel>
          <div className="text-[13px] font-medium text-foreground">{name}</div>
          <div className="text-xs text-muted-foreground">{detail}</div>
        </DropdownMenuLabel>
        <DropdownMenuSeparator />
        {/* Offered signed in or not: a guest adds provider keys there too. */}
        <DropdownMenuItem shortcut={shortcutLabel(",")} onSelect={() => navigate("/account")}>
          <Settings aria-hidden />
          Account
        </DropdownMenuItem>
        {!user && (
          <DropdownMenuItem onSelect={() => navigate("/login")}>
            <LogIn aria-hidden />
            Sign in
          </DropdownMenuItem>
        )}
        <DropdownMenuItem onSelect={toggleTheme}>
          {resolvedTheme === "dark" ? <Sun aria-hidden /> : <Moon aria-hidden />}
          {resolvedTheme === "dark" ? "Light mode" : "Dark mode"}
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={giveFeedback}>
          <MessageSquareText aria-hidden />
          Give Feedback
        </DropdownMenuItem>
        {user && (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={() => void logOut()}>
              <LogOut aria-hidden />
              Log out
            </DropdownMenuItem>
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
